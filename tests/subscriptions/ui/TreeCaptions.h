#pragma once

#include <QFont>
#include <QLatin1Char>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

// The tree as the user reads it, for the tests that compare what its nodes show.
namespace tamsik::test {

// One line per node, indented by depth: its text, then " *" when it is drawn bold.
inline void AddCaptions(const QTreeWidgetItem* node, qsizetype depth, QStringList& lines) {
    lines << QString(depth * 2, QLatin1Char(' ')) + node->text(0) +
                 (node->font(0).bold() ? QStringLiteral(" *") : QString());
    for (int i = 0; i < node->childCount(); ++i) {
        AddCaptions(node->child(i), depth + 1, lines);
    }
}

inline QStringList Captions(const QTreeWidget* tree) {
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        AddCaptions(tree->topLevelItem(i), 0, lines);
    }
    return lines;
}

// The lines with the one that starts with `start` (trimmed) replaced by `line`, indentation kept.
inline QStringList Replaced(QStringList lines, const QString& start, const QString& line) {
    for (QString& each : lines) {
        const QString trimmed = each.trimmed();
        if (trimmed == start || trimmed.startsWith(start + QLatin1Char(' '))) {
            each = QString(each.indexOf(trimmed), QLatin1Char(' ')) + line;
            return lines;
        }
    }
    return {QStringLiteral("<no line %1>").arg(start)};
}

} // namespace tamsik::test
