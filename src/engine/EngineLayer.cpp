// The engine layer: wheel geometry, optotypes, trial engine and scoring.
