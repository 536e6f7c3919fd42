example payload: diag-4.0.app
