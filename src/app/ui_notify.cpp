#include "app/ui_notify.h"

#include <QMetaObject>

void CUiNotify::Post(uint32_t messageId)
{
    // invokeMethod with a context object is safe from any thread; the call
    // is queued into the receiver's thread and discarded if it is deleted.
    const std::function<void(uint32_t)>* handler = &m_handler;
    QMetaObject::invokeMethod(
        m_receiver, [handler, messageId] { (*handler)(messageId); }, Qt::QueuedConnection);
}
