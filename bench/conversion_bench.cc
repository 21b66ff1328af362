// Benchmarks of the conversion on the memory platform: each stage on its
// own, on a song of 999 events, and one whole run with the accepting key.
//
// Every measured call is also watched for allocations: the conversion works
// on fixed tables only, and a benchmark that sees one allocation fails.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "allocation_count.h"
#include "analysis/length_classifier.h"
#include "analysis/quarter_estimate.h"
#include "bench_song.h"
#include "driver/command_line.h"
#include "driver/driver.h"
#include "mml/mml_writer.h"
#include "mml/pitch_mapper.h"
#include "support/memory_platform/memory_platform.h"
#include "support/converter_process.h"
#include "ray/event_table.h"
#include "ray/ray_reader.h"

namespace {

constexpr const char* kSongName = "SONG.ASC";
constexpr const char* kOutputName = "SONG.mml";
constexpr int kStageReturned = -1;  // what fake::runStage gives for a return

char programArgument[] = "ray2mml";
char songArgument[] = "SONG.ASC";
char* songArguments[] = {programArgument, songArgument, nullptr};

const std::string acceptingKey = "\r";
int failures = 0;  // benchmarks that failed, for the exit status

void fail(benchmark::State& state, const char* why) {
  state.SkipWithError(why);
  ++failures;
}

// A fresh memory platform holding the song, and one whole conversion on it,
// so that every stage finds the state the stages before it leave. That
// conversion is watched too: the own texts are converted when the tool is
// built, so not even the first text of a process allocates.
bool prepareSong(benchmark::State& state) {
  freshProcess();
  fake::addFile(kSongName, benchSong());
  fake::setStandardInput(acceptingKey);
  long before = allocationCount();
  int status = runProcess(kSongName);
  long allocations = allocationCount() - before;
  if (status != 0) {
    fail(state, "the conversion of the song failed");
    return false;
  }
  if (allocations != 0) {
    fail(state, "the conversion allocated memory");
    return false;
  }
  return true;
}

// Times one call of stage per iteration, with prepare run outside the
// timing, and fails the benchmark when a stage did not end as expected or
// allocated anything.
void measure(benchmark::State& state, void (*prepare)(), int (*stage)(), int expectedStatus) {
  if (!prepareSong(state)) return;
  long allocations = 0;
  for (auto _ : state) {
    prepare();
    long before = allocationCount();
    auto start = std::chrono::steady_clock::now();
    int status = stage();
    auto end = std::chrono::steady_clock::now();
    allocations += allocationCount() - before;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (status != expectedStatus) {
      fail(state, "the stage did not end as it does in a conversion");
      return;
    }
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  state.SetItemsProcessed(state.iterations() * (kMaxEvents - 1));
  if (allocations != 0) fail(state, "the conversion allocated memory");
}

void expectMmlFile(benchmark::State& state) {
  if (state.error_occurred()) return;
  if (fake::fileContents(kOutputName).compare(0, 3, "P:T") != 0) {
    fail(state, "no MML file was written");
  }
}

// ============================== Preparations ===============================

// Keeps the console capture from filling up over many iterations.
void clearConsole() { fake::clearConsoleOutput(); }

void rewindSong() {
  fake::clearConsoleOutput();
  resetConverterState();
}

void rewindStandardInput() {
  fake::clearConsoleOutput();
  fake::setStandardInput(acceptingKey);
}

// ============================== The stages =================================

int readSong() {
  return fake::runStage([] {
    openInput(songArguments);
    checkSignature();
    readRay();
  });
}

int estimateAndClassify() {
  return fake::runStage([] {
    estimateQuarterLength();
    benchmark::DoNotOptimize(classifyLengths(eventTable.duration, quarterLength));
  });
}

int deriveNotes() { return fake::runStage(derivePitchAndOctave); }

int writeSongFile() {
  return fake::runStage([] {
    createOutputFile();
    writeMml();
    finishMml();
  });
}

int convertWhole() { return runProcess(kSongName); }

// ============================== Benchmarks =================================

void BM_Read(benchmark::State& state) { measure(state, rewindSong, readSong, kStageReturned); }

void BM_EstimateAndClassify(benchmark::State& state) {
  measure(state, clearConsole, estimateAndClassify, kStageReturned);
}

void BM_PitchAndOctave(benchmark::State& state) {
  measure(state, clearConsole, deriveNotes, kStageReturned);
}

void BM_Write(benchmark::State& state) {
  measure(state, clearConsole, writeSongFile, kStageReturned);
  expectMmlFile(state);
}

void BM_WholeConversion(benchmark::State& state) {
  measure(state, rewindStandardInput, convertWhole, 0);
  expectMmlFile(state);
}

}  // namespace

BENCHMARK(BM_Read)->UseManualTime();
BENCHMARK(BM_EstimateAndClassify)->UseManualTime();
BENCHMARK(BM_PitchAndOctave)->UseManualTime();
BENCHMARK(BM_Write)->UseManualTime();
BENCHMARK(BM_WholeConversion)->UseManualTime();

// A failed benchmark also fails the program, so that a script or a CI stage
// can run it as a check that the conversion allocates nothing.
int main(int argumentCount, char** arguments) {
  benchmark::Initialize(&argumentCount, arguments);
  if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return failures == 0 ? 0 : 1;
}
