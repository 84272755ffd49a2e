// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any text in a number edit of any notation: reading it never fails, whatever was typed or
// pasted; a text it cannot read is flagged, not taken.
#include "FuzzUtil.h"
#include "widgets/NumberEd.h"

#include <QApplication>

#include <cstdlib>

namespace {

korvex::NumberEdit& Edit()
{
    static int argc = 1;
    static char name[] = "fuzz_numberedit";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static auto* edit = new korvex::NumberEdit;
    (void)app;
    return *edit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korvex::NumberEdit& edit = Edit();
    korvex::fuzz::TextReader reader(data, size);
    const int options = reader.nextByte();
    edit.setNumMode(static_cast<korvex::NumMode>(options % 5));
    edit.setPrefix((options & 8) != 0);
    edit.setBytes((options & 16) != 0);
    edit.setBits(static_cast<quint16>(reader.nextByte() % 65));
    edit.setDigits(static_cast<quint16>(reader.nextByte() % 40));
    edit.setGroupDigits(static_cast<quint16>(reader.nextByte() % 10));
    edit.setText(reader.next());
    (void)edit.readText();
    edit.setValue(edit.value());
    return 0;
}
