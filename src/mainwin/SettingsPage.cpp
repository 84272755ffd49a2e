#include "mainwin/SettingsPage.h"

#include "mainwin/MainState.h"
#include "ui_SettingsPage.h"

#include <QPushButton>

namespace korvex {

SettingsPage::SettingsPage(MainState& state, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::SettingsPage>()), m_state(state)
{
    ui->setupUi(this);
    connect(ui->bbBack, &QPushButton::clicked, this, &SettingsPage::backRequested);
}

SettingsPage::~SettingsPage() = default;

} // namespace korvex
