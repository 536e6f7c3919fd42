example payload: motion-2.3.app
