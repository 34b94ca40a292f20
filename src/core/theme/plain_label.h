#pragma once

#include <QLabel>

namespace ostrel {

// The one label of the app. Its text is always shown as written: a QLabel
// left at Qt::AutoText renders anything that looks like HTML, and an <img>
// in a subject or a sender's name would make Qt read a local file (a FIFO
// blocks the UI thread; on Windows a file://host/ path is an SMB connection).
// Text given through PlainLabel (its constructor or setText) loses its
// direction overrides, so it reads in the order it was written. scripts/check_layers.py rejects any other QLabel and any change
// of the text format outside this file.
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
};

} // namespace ostrel
