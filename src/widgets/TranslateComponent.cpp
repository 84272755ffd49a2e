// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/TranslateComponent.h"

#include "i18n/Translate.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidget>

namespace korvex {

namespace {

// Walks one object at a time. Only widgets (menus among them) and actions are translated; layouts,
// timers and any other object pass through untouched.
class Translator {
public:
    explicit Translator(const char* domain) : m_domain(domain) {}

    void translate(QObject* object) const
    {
        // An object that is both is impossible, so the order of the two casts does not matter.
        if (auto* w = qobject_cast<QWidget*>(object))
            widget(w);
        else if (auto* a = qobject_cast<QAction*>(object))
            action(a);
    }

private:
    // Calls set only with a translation that differs, so texts Qt derives (an action's tool
    // tip from its text, for instance) stay derived.
    template <typename Set> void apply(const QString& text, Set set) const
    {
        // Empty texts are neither looked up nor set.
        if (text.isEmpty())
            return;
        // The lookup uses the domain given to the translator, so one component's texts come from
        // one catalog.
        const QString translation = dgettext(m_domain, text);
        // A text the catalog lacks comes back unchanged and is left alone, so no setter runs for
        // it.
        if (translation != text)
            set(translation);
    }

    void widget(QWidget* w) const
    {
        // These four properties belong to every widget and are tried before the type-specific
        // branch.
        apply(w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
        apply(w->toolTip(), [w](const QString& t) { w->setToolTip(t); });
        apply(w->statusTip(), [w](const QString& t) { w->setStatusTip(t); });
        apply(w->whatsThis(), [w](const QString& t) { w->setWhatsThis(t); });
        // Only the first matching type is handled. None of these types derives from another, so
        // the order has no effect now; a branch for a base class must still come after its
        // subclasses, or it would hide them.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            apply(b->text(), [b](const QString& t) { b->setText(t); });
        else if (auto* l = qobject_cast<QLabel*>(w))
            apply(l->text(), [l](const QString& t) { l->setText(t); });
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            apply(g->title(), [g](const QString& t) { g->setTitle(t); });
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            apply(e->placeholderText(), [e](const QString& t) { e->setPlaceholderText(t); });
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            apply(p->placeholderText(), [p](const QString& t) { p->setPlaceholderText(t); });
        else if (auto* te = qobject_cast<QTextEdit*>(w))
            apply(te->placeholderText(), [te](const QString& t) { te->setPlaceholderText(t); });
        else if (auto* m = qobject_cast<QMenu*>(w))
            apply(m->title(), [m](const QString& t) { m->setTitle(t); });
        else if (auto* c = qobject_cast<QComboBox*>(w))
            comboBox(c);
        else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            spinBox(s);
        else if (auto* tab = qobject_cast<QTabWidget*>(w))
            tabWidget(tab);
        else if (auto* box = qobject_cast<QToolBox*>(w))
            toolBox(box);
        else if (auto* tree = qobject_cast<QTreeWidget*>(w))
            treeWidget(tree);
        else if (auto* table = qobject_cast<QTableWidget*>(w))
            tableWidget(table);
        else if (auto* list = qobject_cast<QListWidget*>(w))
            listWidget(list);
    }

    // The text goes first. A tool tip or icon text that Qt derives from it then already shows the
    // translation when it is read, and is set only if the catalog changes that derived text too.
    void action(QAction* a) const
    {
        apply(a->text(), [a](const QString& t) { a->setText(t); });
        apply(a->iconText(), [a](const QString& t) { a->setIconText(t); });
        apply(a->toolTip(), [a](const QString& t) { a->setToolTip(t); });
        apply(a->statusTip(), [a](const QString& t) { a->setStatusTip(t); });
        apply(a->whatsThis(), [a](const QString& t) { a->setWhatsThis(t); });
    }

    // Item texts are set by index, so each translation stays at its item's position; item data is
    // not touched.
    void comboBox(QComboBox* c) const
    {
        for (int i = 0; i < c->count(); ++i)
            apply(c->itemText(i), [c, i](const QString& t) { c->setItemText(i, t); });
        apply(c->placeholderText(), [c](const QString& t) { c->setPlaceholderText(t); });
    }

    // Prefix and suffix exist only on the two concrete spin boxes, not on the abstract base, hence
    // the casts. Any other spin box, a date-time edit for instance, gets only its special value
    // text.
    void spinBox(QAbstractSpinBox* s) const
    {
        apply(s->specialValueText(), [s](const QString& t) { s->setSpecialValueText(t); });
        if (auto* i = qobject_cast<QSpinBox*>(s)) {
            apply(i->prefix(), [i](const QString& t) { i->setPrefix(t); });
            apply(i->suffix(), [i](const QString& t) { i->setSuffix(t); });
        } else if (auto* d = qobject_cast<QDoubleSpinBox*>(s)) {
            apply(d->prefix(), [d](const QString& t) { d->setPrefix(t); });
            apply(d->suffix(), [d](const QString& t) { d->setSuffix(t); });
        }
    }

    // Each tab's text and tool tip are set by index. The pages themselves are child widgets, which
    // the caller's loop reaches.
    void tabWidget(QTabWidget* tab) const
    {
        for (int i = 0; i < tab->count(); ++i) {
            apply(tab->tabText(i), [tab, i](const QString& t) { tab->setTabText(i, t); });
            apply(tab->tabToolTip(i), [tab, i](const QString& t) { tab->setTabToolTip(i, t); });
        }
    }

    void toolBox(QToolBox* box) const
    {
        for (int i = 0; i < box->count(); ++i) {
            apply(box->itemText(i), [box, i](const QString& t) { box->setItemText(i, t); });
            apply(box->itemToolTip(i), [box, i](const QString& t) { box->setItemToolTip(i, t); });
        }
    }

    // Every column of the item is covered: its text and its tool tip.
    void item(QTreeWidgetItem* item) const
    {
        for (int col = 0; col < item->columnCount(); ++col) {
            apply(item->text(col), [item, col](const QString& t) { item->setText(col, t); });
            apply(item->toolTip(col), [item, col](const QString& t) { item->setToolTip(col, t); });
        }
    }

    // Only the header item is translated; the tree's rows are left as they are.
    void treeWidget(QTreeWidget* tree) const { item(tree->headerItem()); }

    // Columns and rows without a header item of their own return null and are skipped; body cells
    // are never visited.
    void tableWidget(QTableWidget* table) const
    {
        for (int col = 0; col < table->columnCount(); ++col) {
            if (QTableWidgetItem* header = table->horizontalHeaderItem(col))
                tableItem(header);
        }
        for (int row = 0; row < table->rowCount(); ++row) {
            if (QTableWidgetItem* header = table->verticalHeaderItem(row))
                tableItem(header);
        }
    }

    void tableItem(QTableWidgetItem* item) const
    {
        apply(item->text(), [item](const QString& t) { item->setText(t); });
        apply(item->toolTip(), [item](const QString& t) { item->setToolTip(t); });
    }

    // Unlike trees and tables, every entry of a list is translated.
    void listWidget(QListWidget* list) const
    {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* entry = list->item(i);
            apply(entry->text(), [entry](const QString& t) { entry->setText(t); });
            apply(entry->toolTip(), [entry](const QString& t) { entry->setToolTip(t); });
        }
    }

    // The pointer is kept, not the string, so the domain text must outlive the translator.
    const char* m_domain;
};

} // namespace

// The widget is used without a check, so it must not be null.
void TranslateComponent(QWidget* widget, const char* domain)
{
    const Translator translator(domain);
    translator.translate(widget);
    // findChildren searches the whole tree of descendants, so nested widgets, menus and actions
    // are reached. Objects created after this call are not translated.
    for (QObject* child : widget->findChildren<QObject*>())
        translator.translate(child);
}

} // namespace korvex
