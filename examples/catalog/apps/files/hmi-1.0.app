example payload: hmi-1.0.app
