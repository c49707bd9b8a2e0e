// Record texts and the adapter address list they carry.
#include "RecordImp.h"

#include "AdapterAddresses.h"
#include "JsonWriter.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

std::string RecordImp::RecordText(const char *loginName, const char *functionName, const char *functionData,
    const char *remarks, const char *pcFurtherInfo, const char *targetProduct, const char *tags,
    const char *macAddresses)
{
    json::Value inner = json::Value::object();
    const std::pair<const char *, const char *> fields[] = {{"login_name", loginName}, {"function_name", functionName},
        {"function_data", functionData}, {"remarks", remarks}, {"pc_further_info", pcFurtherInfo},
        {"target_product", targetProduct}, {"tags", tags}};
    for (const auto &field : fields) {
        if (field.second)
            inner[field.first] = field.second;
    }
    inner["mac_address"] = macAddresses ? macAddresses : "";
    json::Value outer = json::Value::object();
    outer["data_security_level"] = json::Value(0u);
    outer["do_data"] = json::writeStyled(inner);
    return json::writeStyled(outer);
}

int RecordImp::WriteRecord(const char *loginName, const char *functionName, const char *functionData,
    const char *remarks, const char *pcFurtherInfo, const char *targetProduct, const char *tags)
{
    const int state = m_state;
    if (state == Refusing || state == Closed)
        return 2;
    {
        QueuedRecord record;
        const char *fields[7] = {loginName, functionName, functionData, remarks, pcFurtherInfo, targetProduct, tags};
        for (int i = 0; i < 7; ++i) {
            if (fields[i]) {
                record.fields[i] = fields[i];
                record.given |= 1u << i;
            }
        }
        std::unique_lock<std::mutex> lock(m_queueLock);
        if (m_unstored >= MaxUnstoredRecords) {
            // Nobody takes records before Init, and a writer that let a caller wait out the
            // whole time is stuck: no more waiting until it stores again.
            if (state == BeforeInit || m_writerStalled)
                return 1;
            const auto taken = [this] {
                const int now = m_state;
                return m_unstored < MaxUnstoredRecords || now == Refusing || now == Closed;
            };
            if (!m_roomCondition.wait_for(lock, std::chrono::milliseconds(FullQueueWaitMs), taken)) {
                m_writerStalled = true;
                return 1;
            }
            const int now = m_state;
            if (now == Refusing || now == Closed)
                return 2;
        }
        m_queue.push_back(std::move(record));
        ++m_unstored;
    }
    // The writer sets the flag before it tests the queue, so either it sees this record or we
    // see it waiting; the notification under m_wakeMutex cannot fall between its test and wait.
    if (m_writerWaiting) {
        std::lock_guard<std::mutex> wake(m_wakeMutex);
        m_wakeCondition.notify_all();
    }
    return 0;
}

std::vector<std::string> RecordImp::RecordTexts(const std::deque<QueuedRecord> &records, const char *macAddresses)
{
    std::vector<std::string> texts;
    texts.reserve(records.size());
    for (const QueuedRecord &r : records) {
        const char *f[7];
        for (int i = 0; i < 7; ++i)
            f[i] = (r.given & (1u << i)) ? r.fields[i].c_str() : nullptr;
        texts.push_back(RecordText(f[0], f[1], f[2], f[3], f[4], f[5], f[6], macAddresses));
    }
    return texts;
}

int RecordImp::ReadMacAddresses(char *buffer, std::size_t size)
{
    if (!buffer)
        return 0;
    std::memset(buffer, 0, size);
    std::vector<platform::AdapterAddress> addresses;
    if (!platform::readAdapterAddresses(addresses))
        return 0;
    std::size_t used = 0;
    for (const platform::AdapterAddress &a : addresses) {
        char line[60];
        const int length
            = std::snprintf(line, sizeof line, "%.2X-%.2X-%.2X-%.2X-%.2X-%.2X\r\n", a[0], a[1], a[2], a[3], a[4], a[5]);
        // Room is left for the terminating zero; a line that does not fit ends the list.
        if (length <= 0 || used + std::size_t(length) + 1 > size)
            break;
        std::memcpy(buffer + used, line, std::size_t(length));
        used += std::size_t(length);
    }
    return 1;
}
