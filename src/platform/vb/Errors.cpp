#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <cstdio>

namespace vb {
namespace {

ErrorBoxHook& hook()
{
    static ErrorBoxHook h;
    return h;
}

} // namespace

QString standardDescription(int number)
{
    switch (number) {
    case errInvalidCall:
        return text(QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument"),
                    QStringLiteral("Invalid procedure call or argument"));
    case errOverflow: return text(QStringLiteral("Überlauf"), QStringLiteral("Overflow"));
    case errSubscript:
        return text(QStringLiteral("Index außerhalb des gültigen Bereichs"), QStringLiteral("Subscript out of range"));
    case errDivisionByZero: return text(QStringLiteral("Division durch Null"), QStringLiteral("Division by zero"));
    case errTypeMismatch: return text(QStringLiteral("Typen unverträglich"), QStringLiteral("Type mismatch"));
    case errFileNotFound: return text(QStringLiteral("Datei nicht gefunden"), QStringLiteral("File not found"));
    case errPathNotFound: return text(QStringLiteral("Pfad nicht gefunden"), QStringLiteral("Path not found"));
    case errObjectNotSet:
        return text(QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"),
                    QStringLiteral("Object variable or With block variable not set"));
    case errInvalidNull:
        return text(QStringLiteral("Unzulässige Verwendung von Null"), QStringLiteral("Invalid use of Null"));
    case errCancel: return text(QStringLiteral("Abbrechen wurde gewählt."), QStringLiteral("Cancel was selected."));
    default:
        return text(QStringLiteral("Anwendungs- oder objektdefinierter Fehler"),
                    QStringLiteral("Application-defined or object-defined error"));
    }
}

void raise(int number) { throw RuntimeError(number, standardDescription(number)); }
void raise(int number, const QString& description) { throw RuntimeError(number, description); }

void setErrorBoxHook(ErrorBoxHook h) { hook() = std::move(h); }

bool showErrorBox(const QString& title, const QString& text)
{
    if (hook())
        return hook()(title, text);
    // No box service installed (tools without a window): report and stop.
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    return false;
}

QString errorPrefix(bool english, PrefixForm form)
{
    const QString word = english ? QStringLiteral("Run-time error") : QStringLiteral("Laufzeitfehler");
    switch (form) {
    case PrefixForm::Colon: return word + QLatin1Char(':');
    case PrefixForm::Blank: return word + QLatin1Char(' ');
    case PrefixForm::ColonBlank: break;
    }
    return word + QStringLiteral(": ");
}

QString errorBoxText(const QString& prefix, int number, const QString& description)
{
    return prefix + QString::number(number) + QLatin1Char('\n') + description;
}

void Guard::report(int number, const QString& description)
{
    failed_ = true;
    lastError_ = number;
    for (int n : silent_) {
        if (n == number) {
            cancelled_ = true;
            return;
        }
    }
    if (!showErrorBox(title_, errorBoxText(prefix_, number, description)))
        cancelled_ = true;
}

} // namespace vb
