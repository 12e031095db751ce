#pragma once
// Helpers of the scripts a pane runs in its page.

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <optional>
#include <string>

#include "browse/pane.h"

namespace folia::ui {

// A JavaScript string literal for the text.
inline QString JsString(const std::string& text) {
    QString array = QString::fromUtf8(
        QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

// A script body wrapped in a function with the helpers every DOM script shares: an element's
// position in document.all and its description.
inline QString DomScript(const QString& body) {
    static const char* kDomPrelude =
        "function __fIndex(e){return Array.prototype.indexOf.call(document.all,e);}"
        "function __fInfo(e){return {sourceIndex:__fIndex(e),id:e.id||'',"
        "tagName:(e.tagName||'').toUpperCase(),innerText:e.innerText||''};}";
    return QStringLiteral("(function(){%1%2})()").arg(QString::fromLatin1(kDomPrelude), body);
}

// The element description a DOM script returned.
inline std::optional<ElementInfo> ElementFromVariant(const std::optional<QVariant>& v) {
    if (!v || !v->isValid() || v->isNull()) return std::nullopt;
    QVariantMap m = v->toMap();
    if (m.isEmpty()) return std::nullopt;
    ElementInfo info;
    info.sourceIndex = m.value("sourceIndex").toLongLong();
    info.id = m.value("id").toString().toStdString();
    info.tagName = m.value("tagName").toString().toStdString();
    info.innerText = m.value("innerText").toString().toStdString();
    return info;
}

// Lets pending events run for the given time.
inline void Yield(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace folia::ui
