/*
 * Moves gzip unpacking to a worker thread and passes data through two queues, one of compressed
 * pieces and one of unpacked blocks. push() and finish() fill the first queue and empty the second
 * on the caller's thread, while run() does the reverse with the help of deliver(). One mutex
 * guards the shared state and one condition variable serves every wait, so changes are announced
 * with notify_all() and each waiter rechecks its own condition. finish() belongs after the last
 * push().
 */
#include "features/guide/data/background_inflater.h"

#include "features/guide/data/gzip_inflater.h"

#include <algorithm>

namespace solvanta::guide {

namespace {

// Compressed data is queued in pieces of at most this size, and no more than the limit waits.
constexpr qsizetype kInputPieceBytes = 1 << 20;
constexpr qsizetype kInputLimitBytes = 4 << 20;
// Unpacked blocks waiting for the parser; the unpacker pauses above this.
constexpr qsizetype kOutputLimitBytes = 4 << 20;

} // namespace

// The thread is the last member declared in the class, so the mutex, queues and flags that run()
// uses are constructed before it starts.
BackgroundInflater::BackgroundInflater()
    : m_thread([this] { run(); }) {
}

BackgroundInflater::~BackgroundInflater() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundInflater::push(QByteArrayView compressed, const Sink& sink) {
    std::unique_lock lock(m_mutex);
    while (!compressed.isEmpty()) {
        drainUntil(lock, sink, [this] { return m_inputBytes < kInputLimitBytes || m_done; });
        if (m_done) {
            // The unpacker has ended (an error, handed on by the drain): the rest goes nowhere.
            return;
        }
        const qsizetype piece = std::min(compressed.size(), kInputPieceBytes);
        m_input.emplace_back(compressed.first(piece).toByteArray());
        m_inputBytes += piece;
        compressed = compressed.sliced(piece);
        m_changed.notify_all();
    }
    // Whatever is ready now is parsed now, so the unpacker never waits on a full queue for long.
    drainUntil(lock, sink, [] { return true; });
}

bool BackgroundInflater::finish(const Sink& sink) {
    std::unique_lock lock(m_mutex);
    m_inputEnded = true;
    m_changed.notify_all();
    drainUntil(lock, sink, [this] { return m_done; });
    return m_complete;
}

void BackgroundInflater::drainUntil(std::unique_lock<std::mutex>& lock, const Sink& sink,
                                    const std::function<bool()>& ready) {
    // The sink runs with the lock released, so unpacking goes on while the caller parses. The
    // queue is looked at again after each block, and an error is thrown only once it is empty.
    // When ready() is tested, no block is left in the queue.
    for (;;) {
        while (!m_output.empty()) {
            QByteArray block = std::move(m_output.front());
            m_output.pop_front();
            m_outputBytes -= block.size();
            m_changed.notify_all();
            lock.unlock();
            sink(block);
            lock.lock();
        }
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        if (ready()) {
            return;
        }
        m_changed.wait(lock);
    }
}

void BackgroundInflater::deliver(QByteArrayView block) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopping || m_outputBytes < kOutputLimitBytes; });
    // The exception passes up through the inflater's feed() to unwind run(), which catches it and
    // ends without storing an error.
    if (m_stopping) {
        throw Stopped();
    }
    m_output.emplace_back(block.toByteArray());
    m_outputBytes += block.size();
    m_changed.notify_all();
}

void BackgroundInflater::run() {
    std::exception_ptr error;
    bool complete = false;
    try {
        GzipInflater inflater([this](QByteArrayView block) { deliver(block); });
        for (;;) {
            QByteArray piece;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stopping || !m_input.empty() || m_inputEnded; });
                if (m_stopping) {
                    return;
                }
                // Queued pieces come before the end mark: the loop ends only when the input is
                // both ended and empty.
                if (m_input.empty()) {
                    break;
                }
                piece = std::move(m_input.front());
                m_input.pop_front();
                m_inputBytes -= piece.size();
                m_changed.notify_all();
            }
            // Fed without the lock, since feed() can lead to deliver(), which locks the same
            // mutex.
            inflater.feed(piece);
        }
        complete = inflater.complete();
    } catch (const Stopped&) {
        return;
    } catch (...) {
        error = std::current_exception();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_error = error;
        m_complete = complete;
        m_done = true;
    }
    m_changed.notify_all();
}

} // namespace solvanta::guide
