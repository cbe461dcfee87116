/*
 * Converts values between QVariant and the Qt-free ChannelValue, and turns a handler's
 * ChannelReply into the MethodReply the channel expects, passing a success value through
 * toVariant. It keeps no state. A round trip can change the type: an Int comes back as a qint64, a
 * Float as a double, and a list or map as an invalid QVariant.
 */
#include "platform/channel_value_conversion.h"

#include <QByteArray>
#include <QString>

#include <type_traits>

namespace solvanta::platform {

ChannelValue toChannelValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return std::monostate{};
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return std::int64_t{value.toLongLong()};
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // Copies the bytes into unsigned form, so a char of -1 arrives as 255.
        return Bytes(bytes.begin(), bytes.end());
    }
    default:
        return OtherValue{};
    }
}

QVariant toVariant(const ChannelValue& value) {
    return std::visit(
        [](const auto& held) -> QVariant {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::monostate> || std::is_same_v<Held, OtherValue>) {
                return QVariant();
            } else if constexpr (std::is_same_v<Held, bool> || std::is_same_v<Held, double>) {
                return QVariant(held);
            } else if constexpr (std::is_same_v<Held, std::int64_t>) {
                // std::int64_t is long on 64-bit Linux, for which QVariant has no constructor of
                // its own; qint64 picks the overload without ambiguity.
                return QVariant(qint64{held});
            } else if constexpr (std::is_same_v<Held, std::string>) {
                return QVariant(QString::fromStdString(held));
            } else {
                // Bytes is the one kind left here. The explicit size keeps zero bytes inside the
                // data, where a plain C string would stop at the first one.
                return QVariant(QByteArray(reinterpret_cast<const char*>(held.data()),
                                           static_cast<qsizetype>(held.size())));
            }
        },
        value);
}

channels::MethodReply toMethodReply(const ChannelReply& reply) {
    switch (reply.kind) {
    case ChannelReply::Kind::Success:
        return channels::MethodReply::success(toVariant(reply.value));
    case ChannelReply::Kind::Error:
        return channels::MethodReply::error(QString::fromStdString(reply.errorCode),
                                            QString::fromStdString(reply.errorMessage));
    case ChannelReply::Kind::NotImplemented:
        break;
    }
    // NotImplemented leaves the switch by its break and ends here.
    return channels::MethodReply::notImplemented();
}

} // namespace solvanta::platform
