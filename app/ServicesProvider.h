// The program's services on the D-Bus session bus: service "org.pellum.Pellum", object
// "/org/pellum/Pellum", one method per service. Pasteboard data travels as bytes with its
// MIME type; every argument is checked before it reaches a document.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

namespace pellum {

class ServicesProvider : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.pellum.Pellum")
public:
    static constexpr const char* serviceName = "org.pellum.Pellum";
    static constexpr const char* objectPath = "/org/pellum/Pellum";
    // Registers the provider on the connection; false (with the reason logged) when the
    // bus is not there or the name is taken.
    static bool registerOn(QDBusConnection connection);
    static void unregisterFrom(QDBusConnection connection);

public slots:
    // Places the text (RTF, tab-separated or plain) as a text block in the front document.
    void CreateTextBlock(const QByteArray& data, const QString& type);
    // Reads EPS, pictures or graphics-list data into the front document as its selection.
    void GetEPS(const QByteArray& data, const QString& type);
    // As GetEPS, then the picture placed is traced into paths (one "Autotrace" step).
    void Autotrace(const QByteArray& data, const QString& type);
    // Makes a text effect of the plain text in the front document; mode is the effect's
    // number, as the text-effect panel numbers them.
    void TextEffect(const QByteArray& data, const QString& type, const QString& mode);
    // Answers the HTML of the text (RTF or plain), as the web export writes text.
    QString ConvertRTFToHTML(const QByteArray& data, const QString& type);

private:
    bool checked(const QByteArray& data, const QString& type, bool text);
};

}  // namespace pellum
