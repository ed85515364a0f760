/*
 * Declares one table accessor for each module kind that has parameters. parameterTable() picks
 * among them by kind, and the meter has no entry because its table is empty.
 */
#pragma once

#include "core/ParameterDefinition.h"

// Each module's own table, defined beside that module's code.
const ParameterTable& eqParameterTable();
const ParameterTable& compressorParameterTable();
const ParameterTable& gateParameterTable();
const ParameterTable& deEsserParameterTable();
const ParameterTable& limiterParameterTable();
const ParameterTable& reverbParameterTable();
const ParameterTable& delayParameterTable();
const ParameterTable& saturationParameterTable();
const ParameterTable& widthParameterTable();
