#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class EditorPage;
}

namespace korvex {

struct Settings;

class EditorPage : public QWidget {
    Q_OBJECT
public:
    EditorPage(Settings& settings, QWidget* parent = nullptr);
    ~EditorPage() override;

Q_SIGNALS:
    /// The user wants to go back to the execute page.
    void backRequested();

private:
    std::unique_ptr<Ui::EditorPage> ui;
    Settings& m_settings;
};

} // namespace korvex
