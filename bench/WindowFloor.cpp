// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The least a Qt Widgets program pays until its first window is painted: one label, nothing
// loaded on top. Its first paint, measured as korvex's is, is the floor under korvex's.

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Korvex"));
    label.resize(760, 560);
    label.show();
    return QApplication::exec();
}
