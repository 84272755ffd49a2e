#include "mainwin/SettingsPage.h"

#include "core/Settings.h"
#include "ui_SettingsPage.h"

#include <QPushButton>

namespace korvex {

SettingsPage::SettingsPage(Settings& settings, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::SettingsPage>()), m_settings(settings)
{
    ui->setupUi(this);
    connect(ui->bbBack, &QPushButton::clicked, this, &SettingsPage::backRequested);
}

SettingsPage::~SettingsPage() = default;

} // namespace korvex
