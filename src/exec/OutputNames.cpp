// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/OutputNames.h"

#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "text/ByteText.h"

#include <QDir>
#include <QHash>

#include <algorithm>

namespace korvex {

namespace {

QString FolderOf(const QString& path)
{
    // Everything before the last '/': "/a/b.txt" gives "/a"; "b.txt" and "/a" give an empty
    // string.
    return path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 0));
}

} // namespace

QString CommonFolder(const QStringList& inputs)
{
    if (inputs.isEmpty())
        return {};
    // Starts from the first input's folder and shortens it until every input lies below it:
    // "/d/x/a" and "/d/y/b" give "/d".
    QString common = FolderOf(inputs.first());
    for (const QString& input : inputs) {
        // Compared folder by folder, so that /a/bc is not taken to lie in /a/b.
        while (!common.isEmpty() && !input.startsWith(common + u'/'))
            common = FolderOf(common);
    }
    return common;
}

QString OutputName(const QString& nameTemplate, const QString& input, const QString& commonFolder)
{
    const QString name = input.mid(input.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts a hidden name, not an extension.
    const bool hasExt = dot > 0;
    const QString stem = hasExt ? name.left(dot) : name;
    const QString ext = hasExt ? name.mid(dot + 1) : QString();
    const QString folder = FolderOf(input);
    // Folder "/d/x" under common folder "/d" gives "x"; an input right in the common folder gives
    // an empty dir.
    const QString dir =
        folder.size() > commonFolder.size() ? folder.mid(commonFolder.size() + 1) : QString();
    const struct {
        QStringView key;
        const QString& value;
    } parts[] = {{u"{name}", name}, {u"{stem}", stem}, {u"{ext}", ext}, {u"{dir}", dir}};
    // One pass over the template, so that a file or folder whose name holds "{stem}" is never
    // expanded again.
    QString result;
    for (qsizetype i = 0; i < nameTemplate.size();) {
        const QStringView rest = QStringView(nameTemplate).mid(i);
        const auto part = std::find_if(std::begin(parts), std::end(parts),
                                       [rest](const auto& p) { return rest.startsWith(p.key); });
        if (part == std::end(parts)) {
            // Characters that start no key are copied one at a time.
            result += nameTemplate[i++];
            continue;
        }
        i += part->key.size();
        result += part->value;
        // With "{dir}/{name}", an input right in the common folder gives "b.txt", not "/b.txt".
        if (part->key == u"{dir}" && dir.isEmpty() && i < nameTemplate.size() &&
            nameTemplate[i] == u'/')
            ++i;
    }
    return result;
}

Expected<QStringList> OutputPaths(const QString& folder, const QString& nameTemplate,
                                  const QStringList& inputs)
{
    const QString common = CommonFolder(inputs);
    const QString base = AddPathDelimiter(folder);
    QStringList paths;
    QHash<QByteArray, qsizetype> taken;
    for (const QString& input : inputs) {
        const QString name = OutputName(nameTemplate, input, common);
        const QString cleaned = QDir::cleanPath(name);
        // After cleaning, "../x" and "a/../../x" both start with "../" and are refused, as are
        // absolute names and names that end in '/'.
        if (name.isEmpty() || name.endsWith(u'/') || cleaned.startsWith(u'/') || cleaned == u".." ||
            cleaned.startsWith(QStringLiteral("../")))
            return std::unexpected(Failure{gettext("The output name \"%s\" does not name a file "
                                                   "in the output folder."),
                                           name, input});
        const QString path = base + cleaned;
        // Paths are compared as encoded bytes, the form in which they reach the file system.
        const QByteArray key = EncodeBytes(path);
        // The failure names the earlier input, then the current one.
        if (const auto other = taken.constFind(key); other != taken.constEnd())
            return std::unexpected(Failure{gettext("Two files would be written to %s:"), path,
                                           inputs[other.value()] + u'\n' + input});
        taken.insert(key, paths.size());
        paths.append(path);
    }
    return paths;
}

} // namespace korvex
