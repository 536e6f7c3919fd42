example payload: datalogger-1.0.app
