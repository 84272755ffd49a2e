#include "mainwin/EditorPage.h"

#include "mainwin/MainState.h"
#include "ui_EditorPage.h"

namespace korvex {

EditorPage::EditorPage(MainState& state, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::EditorPage>()), m_state(state)
{
    ui->setupUi(this);
}

EditorPage::~EditorPage() = default;

} // namespace korvex
