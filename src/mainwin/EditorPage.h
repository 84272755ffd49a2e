#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class EditorPage;
}

namespace korvex {

struct MainState;

class EditorPage : public QWidget {
    Q_OBJECT
public:
    EditorPage(MainState& state, QWidget* parent = nullptr);
    ~EditorPage() override;

Q_SIGNALS:
    /// The user wants to go back to the execute page.
    void backRequested();

private:
    std::unique_ptr<Ui::EditorPage> ui;
    MainState& m_state;
};

} // namespace korvex
