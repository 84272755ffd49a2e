#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class ExecutePage;
}

namespace korvex {

struct MainState;

class ExecutePage : public QWidget {
    Q_OBJECT
public:
    ExecutePage(MainState& state, QWidget* parent = nullptr);
    ~ExecutePage() override;

private:
    std::unique_ptr<Ui::ExecutePage> ui;
    MainState& m_state;
};

} // namespace korvex
