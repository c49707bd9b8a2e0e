// Small makers the user-centre page forms share: a font by family and point size, and a label
// with its object name, font and text colour on a transparent background.
#pragma once

#include <QFont>
#include <QLabel>

namespace userpageform {

inline QFont font(const char *family, int points, bool bold = false)
{
    QFont f(QString::fromUtf8(family));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

inline QLabel *label(QWidget *parent, const char *name, const QString &text, const QFont &f, const QString &colour)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour));
    return l;
}

} // namespace userpageform
