#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The exchange system's own checks that a single invoice file can fail beyond the schema: the file
// is refused by the exchange system for any of them, so the program refuses to keep it first.
// They run on the very bytes that go to disk, after the schema check.
namespace invoicing {

struct ControlloSdi
{
    QString codice;    // the exchange system's error code ("00423"), or "NOME FILE"
    QString elemento;  // path of the element below the root, with the position of repeated blocks
    QString messaggio; // Italian explanation with the values found

    bool operator==(const ControlloSdi &) const = default;
};

// Every failed check of the document, in document order; empty when the exchange system has
// nothing to object. A document that cannot be parsed gives one entry (the schema check reports it
// in detail).
QList<ControlloSdi> controlliSdi(const QByteArray &xml);

// The message the operator sees for a refused invoice (the first few failures, then a count).
QString testoControlliSdi(const QList<ControlloSdi> &falliti);

} // namespace invoicing
