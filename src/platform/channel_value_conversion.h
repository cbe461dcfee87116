#pragma once

#include "core/channels/method_channel.h"
#include "platform/channel_value.h"

#include <QVariant>

namespace solvanta::platform {

// Between the application's channel values and the plain values of the handlers written without
// Qt (the Windows ones): a byte array only as QByteArray, every integer type as a 64-bit number,
// texts as UTF-8; lists, maps and other types become OtherValue, so a handler refuses them.
ChannelValue toChannelValue(const QVariant& value);
QVariant toVariant(const ChannelValue& value);
channels::MethodReply toMethodReply(const ChannelReply& reply);

} // namespace solvanta::platform
