/*
 * Builds an object from QML text, adding the import path first because setData resolves imports.
 */
#include "support/inline_qml.h"

namespace solvanta::test {

InlineQml::InlineQml(const QByteArray& qml, const QUrl& url)
    : m_component(&m_engine) {
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_component.setData(qml, url);
    m_root.reset(m_component.create());
}

} // namespace solvanta::test
