#include "mainwin/ExecutePage.h"

#include "mainwin/MainState.h"
#include "ui_ExecutePage.h"

namespace korvex {

ExecutePage::ExecutePage(MainState& state, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ExecutePage>()), m_state(state)
{
    ui->setupUi(this);
}

ExecutePage::~ExecutePage() = default;

} // namespace korvex
