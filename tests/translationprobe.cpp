// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Helper of tst_embedded: a small program that chooses its language like Korvex and prints
// translations, so that a copy of it in a temporary folder shows which catalogs it uses.
//
//   translationprobe [program options...] -- <domain>|<msgid>...
//
// Prints the language in use, then one translation per line; the domain "resource" stands for
// the resource-string look-up.

#include "core/Language.h"
#include "i18n/Translate.h"

#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QStringList options;
    int i = 1;
    for (; i < argc && QByteArray(argv[i]) != "--"; ++i)
        options.append(QString::fromLocal8Bit(argv[i]));
    korvex::InitLanguage({}, {}, {QStringLiteral("vclrtl"), QStringLiteral("units")}, options);

    std::printf("%s\n", korvex::GetCurrentLanguage().toUtf8().constData());
    for (++i; i < argc; ++i) {
        const QByteArray query(argv[i]);
        const qsizetype bar = query.indexOf('|');
        const QByteArray domain = query.left(bar);
        const QByteArray msgid = query.mid(bar + 1);
        const QString text = domain == "resource"
                                 ? korvex::ResourceString(msgid.constData())
                                 : korvex::dgettext(domain.constData(), msgid.constData());
        std::printf("%s\n", text.toUtf8().constData());
    }
    return 0;
}
