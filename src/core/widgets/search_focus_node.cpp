#include "core/widgets/search_focus_node.h"

#include <QQmlEngine>
#include <QQuickWindow>

namespace solvanta {

SearchFocusNode::SearchFocusNode(QObject* parent)
    : QObject(parent) {
}

SearchFocusNode& SearchFocusNode::instance() {
    static SearchFocusNode* node = new SearchFocusNode();
    return *node;
}

SearchFocusNode* SearchFocusNode::create(QQmlEngine*, QJSEngine*) {
    SearchFocusNode* node = &instance();
    QQmlEngine::setObjectOwnership(node, QQmlEngine::CppOwnership);
    return node;
}

void SearchFocusNode::attach(QQuickItem* field) {
    if (!field) {
        return;
    }
    detach(field);
    m_fields.append(field);
}

void SearchFocusNode::detach(QQuickItem* field) {
    m_fields.removeIf([field](const QPointer<QQuickItem>& f) { return f.isNull() || f == field; });
}

QQuickItem* SearchFocusNode::target() const {
    for (auto it = m_fields.crbegin(); it != m_fields.crend(); ++it) {
        QQuickItem* f = it->data();
        // isVisible() is the effective visibility: a field on a page hidden below the current one
        // does not count.
        if (f && f->window() && f->isVisible() && f->isEnabled()) {
            return f;
        }
    }
    return nullptr;
}

bool SearchFocusNode::requestFocus() {
    QQuickItem* field = target();
    if (!field) {
        return false;
    }
    // Taking active focus removes it from whatever held it, also inside other focus scopes.
    field->forceActiveFocus(Qt::ShortcutFocusReason);
    return true;
}

} // namespace solvanta
