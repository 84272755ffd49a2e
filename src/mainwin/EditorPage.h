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

private:
    std::unique_ptr<Ui::EditorPage> ui;
    MainState& m_state;
};

} // namespace korvex
