// The smallest app: says hello and registers an application.
console.log('hello from the bundle');
AppRegistry.registerComponent('App', () => (props) => ({
    type: 'View',
    children: [{ type: 'Text', props: { text: 'Hello ' + (props.name || 'world') } }],
}));
