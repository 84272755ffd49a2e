// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleWidget>

namespace korvex {

class OutputStore;
class OutputView;

/// What screen readers see of the output view: as in terminals, the text of the lines in view
/// and a few hundred around them, which moves with the view, so that no client ever asks for
/// all output at once. Offsets count characters from the start of that window.
class OutputAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    /// Lines of text exposed above and below the view.
    static constexpr int Margin = 300;

    explicit OutputAccessible(OutputView* view);

    /// The interfaces of output views, for QAccessible::installFactory.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    /// The stored byte offset of a character offset, and back (clamped to the window).
    qint64 positionOf(int offset) const;
    int offsetOf(qint64 position) const;

private:
    struct Window {
        qint64 firstLine = 0;
        qint64 start = 0; // stored offset of the first character
        QString text;
        QList<qint64> lineBytes; // per line in the window: stored offset of its start
        QList<int> lineChars;    // and its character offset
        // The store, its size and the view's top it was made for.
        const OutputStore* store = nullptr;
        qint64 size = -1;
        qint64 top = -1;
    };
    OutputView* view() const;
    const OutputStore& store() const;
    const Window& textWindow() const;

    mutable Window m_window;
};

} // namespace korvex
