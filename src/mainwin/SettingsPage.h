#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class SettingsPage;
}

namespace korvex {

struct MainState;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(MainState& state, QWidget* parent = nullptr);
    ~SettingsPage() override;

Q_SIGNALS:
    /// The user wants to go back to the execute page.
    void backRequested();

private:
    std::unique_ptr<Ui::SettingsPage> ui;
    MainState& m_state;
};

} // namespace korvex
