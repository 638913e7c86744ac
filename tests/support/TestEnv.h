#pragma once
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A fresh program folder with a fresh copy of the shipped database, connected as the
// run's one connection. Tests of anything that touches the database derive from it.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString ProgramDir() const;
    QString DataFile() const;

    // Reopens the data file (after a test closed or replaced the connection).
    void Reconnect();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A temporary program folder without a database (for settings and start-up tests).
class ProgramDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    QString ProgramDir() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Copies the shipped database to `path` (creating its folder).
void CopyShippedDatabase(const QString& path);

// Runs one statement on a connection of its own to `file`, as another workstation would
// (the run's connection does not see it as its own write).
void ExecAsOtherWorkstation(const QString& file, const QString& statement);
