// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "dialogs/EditStringListDlg.h"

#include <QComboBox>
#include <QStringList>

namespace korvex {

/// The script picker: one entry per script file name (unique without regard to letter case),
/// each carrying the script's full path, in the order they were added.
class ScriptPicker : public QComboBox {
    Q_OBJECT
public:
    explicit ScriptPicker(QWidget* parent = nullptr);

    /// Index of the entry named like path's file name (letter case ignored), which keeps its
    /// own path; a new entry at the end when there is none.
    int AddScriptEntry(const QString& path);

    /// Replaces the entries by those AddScriptEntry would make of paths one after the other.
    void setScripts(const QStringList& paths);

    /// Full path of the selected script; empty when nothing is selected.
    QString selectedPath() const;

    /// Full paths of all entries, in picker order.
    QStringList scriptPaths() const;

    /// The entries with their paths, for editing the list.
    StringItemList entries() const;

    /// Replaces the entries and selects index (nothing when out of range).
    void setEntries(const StringItemList& list, int index);
};

} // namespace korvex
