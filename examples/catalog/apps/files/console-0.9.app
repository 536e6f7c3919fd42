example payload: console-0.9.app
