/*
 * Reads, writes and clears the desktop clipboard through Qt, so a QGuiApplication must exist
 * first.
 */
#include "platform/sys/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace sys {

bool clipboardHasText()
{
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    // Qt may hand back a null pointer, which counts as no text.
    return d && d->hasText();
}

QString clipboardText() { return QGuiApplication::clipboard()->text(); }

void clearClipboard() { QGuiApplication::clipboard()->clear(); }

void setClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

} // namespace sys
