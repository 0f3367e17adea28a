// An application that shows a greeting and, later, how many seconds passed.
AppRegistry.registerComponent('App', () => (props) => {
    let seconds = 0;
    setInterval(() => {
        seconds += 1;
        AppRegistry.render(props.rootTag, { type: 'Text', props: { text: 'seconds ' + seconds, testID: 'clock' } });
    }, 1000);
    return {
        type: 'View',
        props: { testID: 'root' },
        children: [
            { type: 'Text', props: { text: 'Hello ' + (props.name || 'world'), testID: 'greeting' } },
            { type: 'Text', children: ['tag ', String(props.rootTag)] },
            'plain text',
        ],
    };
});
