#pragma once
// Runs tests of this very test program again, in a process of its own whose
// offscreen screen has a given size: a process's screens are fixed when its
// application starts, and the default offscreen screen is 800 x 600.  The
// tests run there are named DISABLED_... so that they only run when asked.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

struct TOtherScreenRun {
  bool Passed = false;
  QString Output;
};

inline TOtherScreenRun RunOnScreenOfSize(const QString& testFilter, int width, int height,
                                         const QStringList& extraEnvironment = {}, int timeoutMs = 300000) {
  TOtherScreenRun run;
  // A name of our own: the default one holds the application's name, which
  // a window may have changed into a caption with ':' (the separator of the
  // platform's options).
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/suite-screen-XXXXXX"));
  const QString config = dir.filePath(QStringLiteral("screen.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) {
    run.Output = QStringLiteral("cannot write ") + config;
    return run;
  }
  file.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                            "\"logicalDpi\":96,\"dpr\":1}]}")
                 .arg(width)
                 .arg(height)
                 .toUtf8());
  file.close();
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
  // The child runs the one test it is named, whichever share of the tests
  // this run was given.
  for (const char* shard : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
    environment.remove(QString::fromLatin1(shard));
  for (const QString& entry : extraEnvironment) {
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    if (equals > 0) environment.insert(entry.left(equals), entry.mid(equals + 1));
  }
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + testFilter, QStringLiteral("--gtest_also_run_disabled_tests")});
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    run.Output = QStringLiteral("timed out\n") + QString::fromLocal8Bit(process.readAll());
    return run;
  }
  run.Output = QString::fromLocal8Bit(process.readAll());
  // A filter that matched nothing passes too: at least one test must have run.
  run.Passed = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
               run.Output.contains(QStringLiteral("[       OK ]")) &&
               !run.Output.contains(QStringLiteral("[  FAILED  ]"));
  return run;
}

}  // namespace testing_support
