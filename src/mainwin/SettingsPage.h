#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class SettingsPage;
}

namespace korvex {

struct Settings;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(Settings& settings, QWidget* parent = nullptr);
    ~SettingsPage() override;

Q_SIGNALS:
    /// The user wants to go back to the execute page.
    void backRequested();

private:
    std::unique_ptr<Ui::SettingsPage> ui;
    Settings& m_settings;
};

} // namespace korvex
