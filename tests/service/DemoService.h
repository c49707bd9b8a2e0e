// The service double as its own process for the local run: the document, weather, member,
// update and operation-record doubles on fixed (or free) ports, with the demo template library and project
// and one demo account. The data folder keeps the accounts (seeded when there are none) and
// every change made to the documents since the folder was new, replayed at start, and every
// operation record received ("records.log").
#pragma once

#include "MemberAccounts.h"
#include "RecordServiceDouble.h"
#include "RequestJournal.h"
#include "ServiceDouble.h"

#include <QString>

#include <memory>

class DemoUpdate;
class DocumentStore;
class WeatherStore;

class DemoService
{
public:
    struct Ports
    {
        quint16 document = 18620;
        quint16 weather = 18621;
        quint16 member = 18622;
        quint16 record = 18624;
        quint16 update = 18623;
    };

    DemoService();
    ~DemoService();

    // The demo account that an empty data folder gets.
    static QString demoLoginName();
    static QString demoPassword();
    static QString demoUserId();

    // Listens on the ports (0: free ones) and serves the data of the folder, seeding it first
    // when it holds no accounts; false with a reason when a port or the data cannot be had.
    // With `offerUpdate` the update service offers a newer demo version (see DemoUpdate).
    bool start(const QString &dataFolder, const Ports &ports, QString *error, bool offerUpdate = false);
    // Writes the member service's public key into the program folder, where the client reads it.
    bool writePublicKey(const QString &programFolder) const { return m_services.writePublicKey(programFolder); }

    QString documentUrl() { return m_services.document().baseUrl(); }
    QString weatherUrl() { return m_services.weather().baseUrl(); }
    QString memberUrl() { return m_services.member().baseUrl(); }
    QString recordUrl() const { return m_record ? m_record->url() : QString(); }
    QString updateUrl() const; // the base address, ".../autoUpdate"

private:
    ServiceDouble m_services;
    std::unique_ptr<DocumentStore> m_documents;
    std::unique_ptr<WeatherStore> m_weather;
    MemberAccounts m_accounts;
    RequestJournal m_documentChanges;
    std::unique_ptr<RecordServiceDouble> m_record;
    std::unique_ptr<DemoUpdate> m_update;
};
