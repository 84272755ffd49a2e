#include "mainwin/EditorPage.h"

#include "mainwin/MainState.h"
#include "ui_EditorPage.h"

#include <QPushButton>

namespace korvex {

EditorPage::EditorPage(MainState& state, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::EditorPage>()), m_state(state)
{
    ui->setupUi(this);
    connect(ui->bbBack, &QPushButton::clicked, this, &EditorPage::backRequested);
}

EditorPage::~EditorPage() = default;

} // namespace korvex
