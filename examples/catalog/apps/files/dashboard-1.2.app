example payload: dashboard-1.2.app
