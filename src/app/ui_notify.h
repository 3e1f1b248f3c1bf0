#pragma once
// The run thread's posted messages, delivered to the dialog on its own thread
// by queued invocation. Messages for a dialog that is gone are dropped.
#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/notify.h"

class CUiNotify : public INotify {
public:
    CUiNotify(QObject* receiver, std::function<void(uint32_t)> handler)
        : m_receiver(receiver), m_handler(std::move(handler))
    {
    }
    void Post(uint32_t messageId) override;

private:
    QObject* m_receiver;
    std::function<void(uint32_t)> m_handler;
};
