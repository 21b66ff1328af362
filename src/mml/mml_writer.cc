#include "mml/mml_writer.h"

void createOutputFile() {}
void writeMml() {}
void finishMml() {}
