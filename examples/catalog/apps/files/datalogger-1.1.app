example payload: datalogger-1.1.app
