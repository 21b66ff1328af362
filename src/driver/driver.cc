/*
 * Runs the conversion stages in a fixed order; they hand results on through globals such as
 * inputName, eventTable and quarterLength, so reordering them breaks later ones.
 */
#include "driver/driver.h"

#include "analysis/confirm_dialog.h"
#include "analysis/quarter_estimate.h"
#include "driver/command_line.h"
#include "driver/input_name.h"
#include "mml/mml_writer.h"
#include "mml/output_file.h"
#include "mml/pitch_mapper.h"
#include "path/path_resolver.h"
#include "platform/text/say.h"
#include "platform/platform.h"
#include "platform/text/text_input.h"
#include "mml/text_output.h"
#include "ray/event_table.h"
#include "ray/ray_reader.h"

void runConverter(int argumentCount, char** arguments) {
  checkUsage(argumentCount, arguments);
  openInput(arguments);
  checkSignature();
  if (resolveArgument(arguments) != 0) platformExit(2);
  checkInputName();
  readRay();
  estimateQuarterLength();
  while (classifyAndConfirm(eventTable.duration, quarterLength) == 0) askQuarterLength();
  createOutputFile();
  // Fills the octave and pitchClass columns that writeMml reads.
  derivePitchAndOctave();
  writeMml();
  // Ends the process with status 2 on failure, so the success message follows only a file put in
  // place.
  finishMml();
  say(kMmlWritten);
  platformExit(0);
}

void resetConverterState() {
  resetEventTable();
  resetPathState();
  resetTextInput();
  resetTextOutput();
  resetOutputFile();
}
