/*
 * Shared helpers for the web handlers: JSON bodies with a status, one-sentence error objects, and
 * the fields of form-encoded POST bodies.
 */
#include "bot/web/WebResponses.h"

#include <QJsonObject>
#include <QUrlQuery>

namespace quorvane {

WebResponse JsonResponse(const QJsonDocument& document, int status) {
    // Compact JSON, no extra headers, and cacheable false, so the server sends it as no-store.
    return {status, "application/json", document.toJson(QJsonDocument::Compact), {}, false};
}

WebResponse JsonError(int status, const QString& error, const QString& field) {
    QJsonObject body{{QStringLiteral("error"), error}};
    if (!field.isEmpty()) {
        body.insert(QStringLiteral("field"), field);
    }
    return JsonResponse(QJsonDocument(body), status);
}

QList<std::pair<QString, QString>> FormFields(const QByteArray& body) {
    QByteArray plain = body;
    // QUrlQuery does not read '+' as a blank, so it is turned into one first; a real plus arrives
    // as %2B and survives.
    plain.replace('+', ' ');
    QList<std::pair<QString, QString>> fields;
    for (const auto& [name, value] :
         QUrlQuery(QString::fromUtf8(plain)).queryItems(QUrl::FullyDecoded)) {
        fields.append({name, value});
    }
    return fields;
}

QString FormField(const QByteArray& body, const QString& name) {
    // The first field of that name wins; a missing field and an empty one both give an empty
    // string.
    for (const auto& [key, value] : FormFields(body)) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

}  // namespace quorvane
