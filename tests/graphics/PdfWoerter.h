#pragma once

// The words of a PDF file with their boxes, as pdftotext (poppler) reads them.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

struct Wort {
    QString text;
    double x0, y0, x1, y1; // mm from the top-left corner of its page
    int seite;             // 1, 2, ...
};

inline std::vector<Wort> pdfWoerter(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    const double mm = 25.4 / 72;
    std::vector<Wort> r;
    int seite = 0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++seite;
            continue;
        }
        QString w = m.captured(5);
        w.replace(QLatin1String("&amp;"), QLatin1String("&"));
        r.push_back({w, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm, m.captured(3).toDouble() * mm,
                     m.captured(4).toDouble() * mm, seite});
    }
    return r;
}

inline std::optional<Wort> wort(const std::vector<Wort>& ws, const QString& t)
{
    for (const Wort& w : ws)
        if (w.text == t)
            return w;
    return std::nullopt;
}

// All words joined by blanks, in reading order.
inline QString pdfText(const std::vector<Wort>& ws)
{
    QStringList alle;
    for (const Wort& w : ws)
        alle << w.text;
    return alle.join(QLatin1Char(' '));
}
