#pragma once
// The answers the web page's handlers build most: JSON with its status, an error in one sentence
// (naming the field where a field is at fault), and the fields of a posted form.

#include <QJsonDocument>
#include <QString>

#include "bot/web/WebServer.h"

namespace quorvane {

WebResponse JsonResponse(const QJsonDocument& document, int status = 200);
// {"error": error} and, when given, {"field": the key at fault}.
WebResponse JsonError(int status, const QString& error, const QString& field = {});

// The value of one field of a form (application/x-www-form-urlencoded); blanks sent as "+".
QString FormField(const QByteArray& body, const QString& name);
// Every field of the form, in order.
QList<std::pair<QString, QString>> FormFields(const QByteArray& body);

}  // namespace quorvane
