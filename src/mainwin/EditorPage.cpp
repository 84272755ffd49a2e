#include "mainwin/EditorPage.h"

#include "core/Settings.h"
#include "ui_EditorPage.h"

#include <QPushButton>

namespace korvex {

EditorPage::EditorPage(Settings& settings, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::EditorPage>()), m_settings(settings)
{
    ui->setupUi(this);
    connect(ui->bbBack, &QPushButton::clicked, this, &EditorPage::backRequested);
}

EditorPage::~EditorPage() = default;

} // namespace korvex
