// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/ErrorJump.h"

#include "exec/ErrorLocation.h"
#include "i18n/Translate.h"
#include "output/OutputView.h"

#include <QDir>

#include <algorithm>

namespace korvex {

ErrorJump::ErrorJump(OutputView* pane, QObject* parent) : QObject(parent), m_pane(pane)
{
    m_pane->setMarkHint(gettext("Click or press Enter to open the script at this line; F8 and "
                                "Shift+F8 go to the next and the previous error"));
    connect(m_pane, &OutputView::lineActivated, this, &ErrorJump::goTo);
}

bool ErrorJump::namesPlace(QStringView line) { return ParseErrorLocation(line).isValid(); }

void ErrorJump::startRun(const QString& script, const QString& workingDir)
{
    m_script = script;
    // The child runs in the current folder of this moment when it has no folder of its own.
    m_workingDir = workingDir.isEmpty() ? QDir::currentPath() : workingDir;
    m_current = -1;
}

bool ErrorJump::step(bool forward)
{
    const OutputDocument& output = *m_pane->document();
    const std::vector<qint64>& marked = output.markedLines();
    if (marked.empty())
        return false;
    const auto count = qsizetype(marked.size());
    const auto place = [&output, &marked](qsizetype i) {
        return ParseErrorLocation(output.testedText(marked[std::size_t(i)]));
    };
    // Lines in a row that name one place (gawk's source line and its caret line) are one error,
    // gone to at its first line.
    const auto sameAsBefore = [&](qsizetype i) {
        return i > 0 && marked[std::size_t(i)] == marked[std::size_t(i - 1)] + 1 &&
               place(i) == place(i - 1);
    };
    const auto at = std::lower_bound(marked.begin(), marked.end(), m_current);
    auto i = qsizetype(at - marked.begin());
    if (forward) {
        if (at != marked.end() && *at == m_current)
            ++i;
        while (i < count && sameAsBefore(i))
            ++i;
        if (i >= count)
            i = 0;
    } else {
        i = (i + count - 1) % count;
        while (sameAsBefore(i))
            --i;
    }
    goTo(marked[std::size_t(i)]);
    return true;
}

void ErrorJump::goTo(qint64 line)
{
    m_current = line;
    m_pane->showLine(line);
    const ErrorLocation location = ParseErrorLocation(m_pane->document()->testedText(line));
    if (location.isValid())
        Q_EMIT placeRequested(ErrorLocationFile(location, m_workingDir, m_script), location.line);
}

} // namespace korvex
