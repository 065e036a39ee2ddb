// The SFTP host-key records, read and written in OpenSSH's known-hosts format, in a real file.

#include <QtTest>

#include "bot/log/KnownHosts.h"
#include "tests/support/Files.h"

using namespace quorvane;
using quorvane::test::WriteBytes;

namespace {

// A key's wire form: its type name, then (for the test) a body that tells keys apart.
std::string Key(const std::string& type, char body) {
    // Builds the key in SSH wire form: each field is a four-byte big-endian length followed by its
    // bytes, so "ssh-ed25519" gets the length bytes 0, 0, 0, 11 and the 32-byte body gets 0, 0, 0,
    // 32.
    std::string key;
    for (const std::string& field : {type, std::string(32, body)}) {
        const auto length = static_cast<std::uint32_t>(field.size());
        // The top byte needs no mask: the length is an unsigned 32-bit value, so shifting by 24
        // leaves only its top eight bits.
        key += static_cast<char>(length >> 24);
        key += static_cast<char>(length >> 16 & 0xFF);
        key += static_cast<char>(length >> 8 & 0xFF);
        key += static_cast<char>(length & 0xFF);
        key += field;
    }
    return key;
}

// One known-hosts line: host pattern, the type KeyTypeOf reads from the key, and the key in
// base64, ended by a line feed.
std::string Record(const std::string& name, const std::string& key) {
    return name + " " + KeyTypeOf(key) + " " +
           QByteArray::fromStdString(key).toBase64().toStdString() + "\n";
}

// kEd and kOtherEd share a type and differ only in body, which separates a changed key of the same
// type from one of another type, kEcdsa.
const std::string kEd = Key("ssh-ed25519", 'a');
const std::string kOtherEd = Key("ssh-ed25519", 'b');
const std::string kEcdsa = Key("ecdsa-sha2-nistp256", 'c');

}  // namespace

// Lets HostKeyMatch be a column type of the data-driven test.
Q_DECLARE_METATYPE(HostKeyMatch)

class TestKnownHosts : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void matchesByHostPortAndKey_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<HostKeyMatch>("match");
        // Adds one row, turning the std::string file and key into the Qt types the columns hold.
        const auto row = [](const char* name, const std::string& file, int port,
                            const std::string& key, HostKeyMatch match) {
            QTest::newRow(name) << QString::fromStdString(file) << port
                                << QByteArray::fromStdString(key) << match;
        };
        // A bare host name stands for port 22 only, as this row and the next pin down.
        row("a record without a port is the one for port 22", Record("host.example", kEd), 22, kEd,
            HostKeyMatch::Known);
        row("a record without a port is none for another port", Record("host.example", kEd), 2222,
            kEd, HostKeyMatch::Unknown);
        row("a [host]:port record is the one for its port", Record("[host.example]:2222", kEd),
            2222, kEd, HostKeyMatch::Known);
        row("a record of another port is none for this one", Record("[host.example]:2223", kEd),
            2222, kEd, HostKeyMatch::Unknown);
        // A recorded host offering any other key, of the same type or not, is Changed rather than
        // Unknown.
        row("another key of the recorded type is a changed key", Record("host.example", kEd), 22,
            kOtherEd, HostKeyMatch::Changed);
        row("a key of another type than the recorded one is a changed key",
            Record("host.example", kEcdsa), 22, kEd, HostKeyMatch::Changed);
        // With several records for one host, a record that differs does not decide the result
        // while another one matches.
        row("one of the host's several keys is known",
            Record("host.example", kEcdsa) + Record("host.example", kEd), 22, kEd,
            HostKeyMatch::Known);
        row("a name in a list, in other letter case, is the host's",
            Record("other.example,HOST.Example", kEd), 22, kEd, HostKeyMatch::Known);
        // The comment line names the host yet is skipped, and so is the blank line after it.
        row("comments and other hosts' records are passed over",
            "# host.example ssh-ed25519 AAAA\n\n" + Record("other.example", kOtherEd), 22, kEd,
            HostKeyMatch::Unknown);
    }
    void matchesByHostPortAndKey() {
        QFETCH(QString, file);
        QFETCH(int, port);
        QFETCH(QByteArray, key);
        QFETCH(HostKeyMatch, match);
        QTemporaryDir folder;
        const std::string path = folder.filePath(QStringLiteral("known_hosts")).toStdString();
        // The row's text goes into a real file so CheckKnownHost reads it from disk.
        WriteBytes(path, file.toStdString());
        QCOMPARE(CheckKnownHost(path, KnownHostName("host.example", port), key.toStdString()),
                 match);
    }

    // A record written here is found again, also once OpenSSH's ssh-keygen has hashed its name.
    void writtenRecordsAreFoundAgain() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("known_hosts"));
        const std::string name = KnownHostName("127.0.0.1", 2222);
        // AddKnownHost reports success with true; the file must then hold exactly the line Record
        // builds, with the port in [host]:port form.
        QVERIFY(AddKnownHost(path.toStdString(), name, kEd));
        QCOMPARE(QString::fromStdString(test::ReadBytes(path.toStdString())),
                 QString::fromStdString(Record("[127.0.0.1]:2222", kEd)));
        QCOMPARE(CheckKnownHost(path.toStdString(), name, kEd), HostKeyMatch::Known);

        // Skipped only after the plain-text checks above have run.
        if (!QFileInfo(QStringLiteral("/usr/bin/ssh-keygen")).isExecutable()) {
            QSKIP("no ssh-keygen to hash the names with (openssh-client)");
        }
        QProcess keygen;
        // ssh-keygen -H rewrites the file in place with each host name hashed.
        keygen.start(QStringLiteral("/usr/bin/ssh-keygen"),
                     {QStringLiteral("-H"), QStringLiteral("-f"), path});
        QVERIFY(keygen.waitForFinished() && keygen.exitCode() == 0);
        // Hashed entries begin with |1|, showing the rewrite took place.
        QVERIFY(test::ReadBytes(path.toStdString()).starts_with("|1|"));
        // The hashed record still matches its name, still reports another ed25519 key as changed,
        // and gives no match for the same host on port 22, whose name hashes differently.
        QCOMPARE(CheckKnownHost(path.toStdString(), name, kEd), HostKeyMatch::Known);
        QCOMPARE(CheckKnownHost(path.toStdString(), name, kOtherEd), HostKeyMatch::Changed);
        QCOMPARE(CheckKnownHost(path.toStdString(), KnownHostName("127.0.0.1", 22), kEd),
                 HostKeyMatch::Unknown);
    }
};

QTEST_MAIN(TestKnownHosts)
#include "test_known_hosts.moc"
